#!/usr/bin/env bash
# The shell completion: bash's functions give the commands, options and file
# names that tessaly-style's --help and the current folder offer; zsh reads
# the same help into _arguments option descriptions.
# Usage: completion.sh <tessaly.bash> <_tessaly> <folder of tessaly-style>
set -uo pipefail
bash_script="$1" zsh_script="$2" tool_dir="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/pics"
touch "$work/bitmap.bmp" "$work/blue.json" "$work/blue.style" "$work/notes.txt"
cd "$work"
export PATH="$tool_dir:$PATH"

status=0
check() { # <what> <expected> <got>
  if [ "$2" == "$3" ]; then
    echo "ok: $1"
  else
    printf 'FAIL: %s\n  expected: %s\n  got:      %s\n' "$1" "$2" "$3"
    status=1
  fi
}

complete_bash() { # <function> <words...>: the candidates for the last word, sorted, on one line
  local function="$1"
  shift
  bash -c 'source "$1"; shift; function="$1"; shift
           COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
           "$function"; ((${#COMPREPLY[@]})) && printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' \
    _ "$bash_script" "$function" "$@"
}

check "bash: commands" "check compile convert " "$(complete_bash _tessaly_style tessaly-style c)"
check "bash: an option's continuation line is no option" "--check " \
  "$(complete_bash _tessaly_style tessaly-style compile --ch)"
check "bash: --help and --version first" "--help --version " \
  "$(complete_bash _tessaly_style tessaly-style --)"
check "bash: options" "--item-pics " "$(complete_bash _tessaly_style tessaly-style compile --it)"
check "bash: both names of -o" "-o " "$(complete_bash _tessaly_style tessaly-style compile -o)"
check "bash: a PATH value is a file" "bitmap.bmp blue.json blue.style " \
  "$(complete_bash _tessaly_style tessaly-style compile --bitmap b)"
check "bash: a TEXT value is not" "" \
  "$(complete_bash _tessaly_style tessaly-style compile --description b)"
check "bash: the manifest is a file" "bitmap.bmp blue.json blue.style " \
  "$(complete_bash _tessaly_style tessaly-style compile b)"
check "bash: tessaly opens projects and styles" "blue.json blue.style " \
  "$(complete_bash _tessaly tessaly b)"
check "bash: tessaly goes into folders" "pics " "$(complete_bash _tessaly tessaly p)"

# zsh: the option and command functions applied to the real help.
zsh_words="$(zsh -fc 'source <(sed -n "/^_tessaly_style_options()/,/^}/p;/^_tessaly_style_commands()/,/^}/p" "$1")
                  tessaly-style --help | _tessaly_style_options
                  tessaly-style --help | _tessaly_style_commands' _ "$zsh_script")"
check "zsh: a path option" "--bitmap=[main style graphics\: BMP, 480x372, 16 bits uncompressed]:path:_files" \
  "$(grep -- '^--bitmap' <<<"$zsh_words")"
check "zsh: a short option with a value" "-o+[the style file to write; an existing file is replaced]:path:_files" \
  "$(grep -- '^-o' <<<"$zsh_words")"
check "zsh: a text option" "--creator=[the author line (Created by)]:text: " \
  "$(grep -- '^--creator' <<<"$zsh_words")"
check "zsh: a flag" "--verbose[list what goes into the style file, or what was made]" "$(grep -- '^--verbose' <<<"$zsh_words")"
check "zsh: commands" "avi check compile convert deps diff dump extract list preview schema sheet unpack verify" "$(grep -v -- '^-' <<<"$zsh_words" | sort | tr '\n' ' ' | sed 's/ $//')"
if ! zsh -n "$zsh_script"; then
  echo "FAIL: zsh cannot parse $zsh_script"
  status=1
fi
exit "$status"
