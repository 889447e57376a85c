# bash completion for wavecopy                             -*- shell-script -*-
# SPDX-License-Identifier: MIT

# The drives the dialogue can name: C: is the working directory unless WAVECOPY_DRIVE_C says
# otherwise, and every other drive is a directory in an exported, non-empty WAVECOPY_DRIVE_<letter>.
_wavecopy_drives()
{
    local variable drives="C:"
    for variable in $(compgen -e WAVECOPY_DRIVE_); do
        if [[ $variable == WAVECOPY_DRIVE_[A-Z] && -n ${!variable} && $variable != *_C ]]; then
            drives+=" ${variable: -1}:"
        fi
    done
    # The program takes a drive letter in either case; the completion writes it as DOS does.
    COMPREPLY=($(compgen -W "$drives" -- "${cur^^}"))
    __ltrim_colon_completions "${cur^^}"
}

# The files of the extensions named (an extglob alternation, lower case) whatever the case of their
# own (a DOS disk copied to Unix often keeps its capitals, an archive may not), and the
# directories that may hold them.
_wavecopy_files_of()
{
    local name kept=()
    _filedir
    for name in "${COMPREPLY[@]}"; do
        if [[ -d ${name/#\~/$HOME} || ${name,,} == *.@($1) ]]; then
            kept+=("$name")
        fi
    done
    COMPREPLY=("${kept[@]}")
}

# Disk images, and EFE files of one sampler file each.
_wavecopy_images() { _wavecopy_files_of 'gkh|img|ede|eda|edt|iso|cd|bin|efe|efa'; }

# EFE files and the folders of them, for a new disk image.
_wavecopy_efe_files() { _wavecopy_files_of 'efe|efa'; }

_wavecopy()
{
    local cur prev words cword split
    _init_completion -s -n : || return

    case $prev in
        --export)
            _filedir -d
            return
            ;;
        --format)
            # A listing takes efe alone: it then lists the files of every kind an export writes.
            if [[ ${words[1]} == --list ]]; then
                COMPREPLY=($(compgen -W "efe" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "w99 wav aiff flac sfz sf2 efe" -- "$cur"))
            fi
            return
            ;;
        --tx16w-rate)
            COMPREPLY=($(compgen -W "16 33 50" -- "$cur"))
            return
            ;;
        --disk)
            COMPREPLY=($(compgen -W "dd hd" -- "$cur"))
            return
            ;;
        --instrument | --wave | --jobs | -j | --help | -h | --version | -V)
            return
            ;;
    esac
    $split && return

    # The first word chooses the mode: --list or --export for the batch mode, a drive for the
    # dialogue. A "--" ends the options; after it come operands only.
    local mode=dialogue operands=0 options_ended=false i
    case ${words[1]} in
        --list) mode=list ;;
        --export | --export=*) mode=export ;;
        --make-image | --make-image=*) mode=make-image ;;
    esac
    for ((i = 1; i < cword; i++)); do
        if [[ $options_ended == false && ${words[i]} == -- ]]; then
            options_ended=true
        elif [[ $options_ended == true || ${words[i]} != -* ]]; then
            ((operands++))
        fi
    done

    if [[ $options_ended == false && $cur == -* ]]; then
        local options
        case $mode in
            list) options="--instrument --wave --format --" ;;
            export)
                options="--instrument --wave --dry-run --jobs -j --format --no-voice --looped
                         --tx16w-rate --tree --dos-names --"
                ;;
            make-image) options="--disk --" ;;
            *)
                ((cword == 1)) && options="--list --export --make-image --help -h --version -V" ||
                    options="--"
                ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    case $mode in
        dialogue) ((operands < 2)) && _wavecopy_drives ;;
        make-image) [[ ${words[1]} == --make-image && $cword == 2 ]] && _filedir || _wavecopy_efe_files ;;
        *) _wavecopy_images ;;
    esac
} &&
    complete -F _wavecopy wavecopy

# ex: filetype=sh
