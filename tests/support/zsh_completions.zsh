#!/usr/bin/env zsh
# What zsh's completion offers for command lines, as a person pressing Tab sees it:
#   zsh -f zsh_completions.zsh COMPLETION_FILE LINE...
# An interactive zsh on a pseudo-terminal loads the completion system and the file (as the
# function of the command `tarvolink`); each LINE is typed and Tab pressed, and the matches that
# compadd is handed are printed, one a line, once each, then a line `--`. Nothing is inserted and
# no command runs: the line is erased before the next.
emulate -L zsh
zmodload zsh/zpty || exit 2
local file=$1; shift
local home
home=$(mktemp -d) || exit 2
trap 'zpty -d shell 2>/dev/null; rm -rf -- $home' EXIT
zpty shell env HOME=$home ZDOTDIR=$home TERM=dumb zsh -f -i
zpty -w shell "PS1= PS2= RPS1=; autoload -Uz compinit && compinit -u -D"
zpty -w shell "_tarvolink() { source ${(q)file} }; compdef _tarvolink tarvolink"
# The matches, and the end of each completion, in upper case, which the echo of these lowercase
# commands never holds.
zpty -w shell 'compadd() { local -a found; builtin compadd -O found "$@"; (( $#found )) && print -rl -- ${(U):-match:}${^found}; builtin compadd "$@" }'
zpty -w shell 'done-completing() { print -r -- ${(U):-done-completing} }'
zpty -w shell "bindkey '^I' complete-word '^U' kill-whole-line"
local typed output line
for typed in "$@"; do
  # zsh empties these after each completion.
  zpty -w shell "compprefuncs=(print) comppostfuncs=(done-completing)"
  zpty -n -w shell "$typed"$'\t'
  zpty -r shell output '*DONE-COMPLETING*' || exit 2
  zpty -n -w shell $'\C-u'
  local -aU matches=()
  for line in "${(@f)output//$'\r'/}"; do
    [[ $line == MATCH:* ]] && matches+=("${line#MATCH:}")
  done
  (( $#matches )) && print -rl -- $matches
  print -r -- --
done
