# bash completion for tessaly-style and tessaly.
#
# tessaly-style's commands and options are read from its own --help, so the
# completion knows what the installed program knows: the commands are the
# words after the program's name on the usage lines, the options the names at
# the start of the option lines, and the upper-case word beside an option is
# its value (PATH, OUTPUT and FILE values complete file names).

# Prints "name value" for every option in the help text on standard input
# (an option line is indented by at most 8 spaces; its continuations further)
# ("value" is empty for an option without one).
_tessaly_style_options() {
    awk '/^ +-/ {
        match($0, /^ +/)
        if (RLENGTH > 8) next
        sub(/^ +/, "")
        split($0, part, /  +/)
        n = split(part[1], word, /[ ,]+/)
        value = ""
        for (i = 1; i <= n; i++) if (word[i] !~ /^-/) value = word[i]
        for (i = 1; i <= n; i++) if (word[i] ~ /^-/) print word[i], value
    }'
}

# Prints the commands named on the usage lines of the help text on standard input.
_tessaly_style_commands() {
    sed -n 's/^\(Usage:\)\{0,1\} *tessaly-style \([a-z][a-z-]*\).*/\2/p' | sort -u
}

_tessaly_style() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local help
    help=$("${COMP_WORDS[0]}" --help 2>/dev/null) || return 0
    COMPREPLY=()
    if ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W "$(_tessaly_style_commands <<<"$help") --help --version" -- "$cur")
        return 0
    fi
    local name value names=""
    while read -r name value; do
        names+=" $name"
        if [[ $prev == "$name" ]]; then
            case $value in
            PATH | OUTPUT | FILE | MANIFEST | DIR | FOLDER)
                compopt -o filenames 2>/dev/null
                mapfile -t COMPREPLY < <(compgen -f -- "$cur")
                ;;
            esac
            [[ -n $value ]] && return 0
        fi
    done < <(_tessaly_style_options <<<"$help")
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$names" -- "$cur")
    else
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
    return 0
}

# tessaly opens a project (.json) or a style file (.style).
_tessaly() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(
        compgen -d -- "$cur"
        compgen -f -X '!*.style' -- "$cur"
        compgen -f -X '!*.json' -- "$cur"
    )
    return 0
}

complete -F _tessaly_style tessaly-style
complete -F _tessaly tessaly
