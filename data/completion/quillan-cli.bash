# bash completion for quillan-cli

_quillan_cli()
{
    local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD-1]}
    local subcommands="info check render text find fields fill"
    if [[ $COMP_CWORD -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$subcommands --help --version" -- "$current"))
        return
    fi
    local options
    case ${COMP_WORDS[1]} in
        info) options="--outline --json --password --help" ;;
        check) options="--help" ;;
        render) options="-o --output --page --pages --format --dpi --scale --size --width --height --crop
                         --gray --alpha --no-aa --warnings --password --help" ;;
        text) options="--page --layout --json --password --help" ;;
        find) options="--case --whole --json --password --help" ;;
        fields) options="--json --password --help" ;;
        fill) options="-o --output --password --help" ;;
        *) return ;;
    esac
    case $previous in
        --format)
            COMPREPLY=($(compgen -W "png ppm pgm pbm pnm pam svg pdf" -- "$current"))
            return ;;
        -o|--output)
            COMPREPLY=($(compgen -f -- "$current"))
            return ;;
        --page|--pages|--dpi|--scale|--size|--width|--height|--crop|--password)
            return ;;
    esac
    if [[ $current == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$current"))
    else
        COMPREPLY=($(compgen -f -X '!*.[pP][dD][fF]' -- "$current") $(compgen -d -- "$current"))
    fi
}
complete -F _quillan_cli -o filenames quillan-cli

_quillan()
{
    local current=${COMP_WORDS[COMP_CWORD]}
    if [[ $current == -* ]]; then
        COMPREPLY=($(compgen -W "--help --version" -- "$current"))
    else
        COMPREPLY=($(compgen -f -X '!*.[pP][dD][fF]' -- "$current") $(compgen -d -- "$current"))
    fi
}
complete -F _quillan -o filenames quillan
