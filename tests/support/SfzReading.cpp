#include "support/SfzReading.h"

#include <array>
#include <cctype>
#include <cstdlib>

namespace wavecopy::test {

namespace {

bool isNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

bool isKeyOpcode(const std::string& name) {
    return name == "lokey" || name == "hikey" || name == "key" || name == "pitch_keycenter" ||
           name == "sw_lokey" || name == "sw_hikey" || name == "sw_last" || name == "sw_default";
}

// The text with its comments replaced by blanks (a line comment keeps its line end).
std::string withoutComments(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') {
                ++i;
            }
            if (i < text.size()) {
                out += '\n';
            }
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

// Whether an opcode (name=) starts at `at`.
bool opcodeStartsAt(const std::string& line, std::size_t at) {
    std::size_t end = at;
    while (end < line.size() && isNameCharacter(line[end])) {
        ++end;
    }
    return end > at && end < line.size() && line[end] == '=';
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

enum class Level { none, control, global, master, group, region };

}  // namespace

std::optional<int> sfzKey(const std::string& value) {
    if (value.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 10);
    if (*end == '\0') {
        return static_cast<int>(number);
    }
    static constexpr std::array<int, 7> semitones{9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(value[0])));
    if (letter < 'a' || letter > 'g') {
        return std::nullopt;
    }
    int key = semitones[static_cast<std::size_t>(letter - 'a')];
    std::size_t at = 1;
    if (at < value.size() && value[at] == '#') {
        ++key;
        ++at;
    } else if (at < value.size() && value[at] == 'b') {
        --key;
        ++at;
    }
    const long octave = std::strtol(value.c_str() + at, &end, 10);
    if (at == value.size() || *end != '\0') {
        return std::nullopt;
    }
    return key + 12 * (static_cast<int>(octave) + 1);
}

std::optional<std::string> SfzRegion::value(const std::string& name) const {
    const auto found = opcodes.find(name);
    if (found == opcodes.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::string SfzRegion::text(const std::string& name, const std::string& otherwise) const {
    return value(name).value_or(otherwise);
}

double SfzRegion::number(const std::string& name, double otherwise) const {
    const std::optional<std::string> held = value(name);
    if (!held) {
        return otherwise;
    }
    if (isKeyOpcode(name)) {
        if (const std::optional<int> key = sfzKey(*held)) {
            return *key;
        }
    }
    return std::strtod(held->c_str(), nullptr);
}

SfzFile readSfz(const std::string& text) {
    SfzFile file;
    std::map<std::string, std::string> control;
    std::map<std::string, std::string> global;
    std::map<std::string, std::string> master;
    std::map<std::string, std::string> group;
    std::map<std::string, std::string>* current = nullptr;
    Level level = Level::none;

    const auto finishRegion = [&] {
        if (level != Level::region) {
            return;
        }
        SfzRegion& region = file.regions.back();
        std::map<std::string, std::string> merged = global;
        for (const auto* above : {&master, &group, &region.opcodes}) {
            for (const auto& [name, value] : *above) {
                merged[name] = value;
            }
        }
        if (const auto key = merged.find("key"); key != merged.end()) {
            for (const char* name : {"lokey", "hikey", "pitch_keycenter"}) {
                merged.try_emplace(name, key->second);
            }
        }
        if (const auto sample = merged.find("sample"); sample != merged.end()) {
            sample->second =
                (control.count("default_path") ? control["default_path"] : "") + sample->second;
        }
        region.opcodes = std::move(merged);
    };

    const std::string plain = withoutComments(text);
    std::size_t lineStart = 0;
    while (lineStart <= plain.size()) {
        std::size_t lineEnd = plain.find('\n', lineStart);
        if (lineEnd == std::string::npos) {
            lineEnd = plain.size();
        }
        const std::string line = plain.substr(lineStart, lineEnd - lineStart);
        std::size_t at = 0;
        while (at < line.size()) {
            const char c = line[at];
            if (c == ' ' || c == '\t' || c == '\r') {
                ++at;
            } else if (c == '<') {
                const std::size_t close = line.find('>', at);
                if (close == std::string::npos) {
                    file.problems.push_back("an unclosed header: " + line.substr(at));
                    break;
                }
                const std::string header = line.substr(at + 1, close - at - 1);
                finishRegion();
                if (header == "control") {
                    level = Level::control;
                    current = &control;
                } else if (header == "global") {
                    level = Level::global;
                    global.clear();
                    master.clear();
                    group.clear();
                    current = &global;
                } else if (header == "master") {
                    level = Level::master;
                    master.clear();
                    group.clear();
                    current = &master;
                } else if (header == "group") {
                    level = Level::group;
                    group.clear();
                    current = &group;
                } else if (header == "region") {
                    level = Level::region;
                    file.regions.emplace_back();
                    current = &file.regions.back().opcodes;
                } else {
                    file.problems.push_back("an unknown header <" + header + ">");
                    level = Level::none;
                    current = nullptr;
                }
                at = close + 1;
            } else if (opcodeStartsAt(line, at)) {
                const std::size_t equals = line.find('=', at);
                const std::string name = line.substr(at, equals - at);
                std::size_t end = equals + 1;
                while (end < line.size() && line[end] != '<' &&
                       !((line[end - 1] == ' ' || line[end - 1] == '\t') &&
                         opcodeStartsAt(line, end))) {
                    ++end;
                }
                const std::string value = trimmed(line.substr(equals + 1, end - equals - 1));
                if (current == nullptr) {
                    file.problems.push_back("an opcode outside a header: " + name);
                } else if (value.empty()) {
                    file.problems.push_back("an opcode without a value: " + name);
                } else {
                    (*current)[name] = value;
                }
                at = end;
            } else {
                file.problems.push_back("not an opcode: " + line.substr(at));
                break;
            }
        }
        lineStart = lineEnd + 1;
    }
    finishRegion();
    return file;
}

}  // namespace wavecopy::test
