/*
 * Turns a line of text into the list of key events it describes, so that tests can write
 * keystrokes compactly. The script is read once from left to right, and each character, ^ pair or
 * bracketed name adds one event.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/KeyEvent.h"

namespace wavecopy::testing {

// Keys written as text: plain bytes stand for themselves, "^X" is the control byte of X
// ("^^" Ctrl-^, "^_" Ctrl-_), and names in angle brackets are the other keys, a "^" or "s-" or
// "a-" before a name holding Ctrl, Shift or Alt: "ab<home>^R<^right><a-x><enter>".
inline std::vector<KeyEvent> keyScript(const std::string& script) {
    // "lt" is needed because a plain < always opens a name.
    static const std::map<std::string, KeyEvent> named{
        {"up", {Key::Up}},           {"down", {Key::Down}},      {"left", {Key::Left}},
        {"right", {Key::Right}},     {"home", {Key::Home}},      {"end", {Key::End}},
        {"ins", {Key::Insert}},      {"del", {Key::Delete}},     {"pgup", {Key::PageUp}},
        {"pgdn", {Key::PageDown}},   {"f1", {Key::F1}},          {"f10", {Key::F10}},
        {"f11", {Key::F11}},         {"f12", {Key::F12}},        {"break", {Key::Break}},
        {"bs", {Key::Byte, 8}},      {"tab", {Key::Byte, 9}},    {"enter", {Key::Byte, 13}},
        {"esc", {Key::Byte, 27}},    {"ctrl-c", {Key::Byte, 3}}, {"lt", {Key::Byte, '<'}},
        {"refused", {Key::Refused}},
    };
    std::vector<KeyEvent> keys;
    for (std::size_t at = 0; at < script.size(); ++at) {
        const char c = script[at];
        // Masking with 0x1F gives the control byte: R is 0x52 and becomes 0x12. The Ctrl flag
        // stays off, unlike in "<^right>". A ^ at the very end stands for itself.
        if (c == '^' && at + 1 < script.size()) {
            keys.push_back({Key::Byte, static_cast<unsigned char>(script[++at] & 0x1F)});
        } else if (c == '<') {
            const std::size_t close = script.find('>', at);
            std::string name = script.substr(at + 1, close - at - 1);
            at = close;
            // Modifiers are kept apart because the lookup below replaces the whole key. Only one
            // prefix is taken from a name.
            KeyEvent modifiers;
            if (name.rfind("^", 0) == 0) {
                modifiers.ctrl = true;
                name.erase(0, 1);
            } else if (name.rfind("s-", 0) == 0) {
                modifiers.shift = true;
                name.erase(0, 2);
            } else if (name.rfind("a-", 0) == 0) {
                modifiers.alt = true;
                name.erase(0, 2);
            }
            KeyEvent key;
            if (const auto found = named.find(name); found != named.end()) {
                key = found->second;
            } else if (name.size() == 1) {
                key = {Key::Byte, static_cast<unsigned char>(name[0])};
            } else {
                // The test is marked as failed but goes on, and a default event is still added.
                ADD_FAILURE() << "unknown key <" << name << ">";
            }
            key.ctrl = modifiers.ctrl;
            key.shift = modifiers.shift;
            key.alt = modifiers.alt;
            keys.push_back(key);
        } else {
            keys.push_back({Key::Byte, static_cast<unsigned char>(c)});
        }
    }
    return keys;
}

}  // namespace wavecopy::testing
