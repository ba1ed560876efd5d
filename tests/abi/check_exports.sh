#!/usr/bin/env bash
# Checks the key mapper's export table: it must hold exactly what a host binds.
#
# Usage: check_exports.sh elf <nm> libkeymapper.so
#        check_exports.sh pe <objdump> keymapper.dll
#
# Required, under their plain names (no C++ decoration, no calling-convention
# suffix such as "@8"): InitMapper, RemoveMapper, UnregisterMapper,
# XReadSetting, MapperCacheUserProfile, MapperUserProfileTouched; and the two
# exported classes, CKeyMapManager and CJogKeyMapManager, each with its
# constructor from the host record and its virtual table.
#
# Allowed besides, and nothing else:
#  - every member of the two classes (_ZN / _ZNK + the class name): their
#    operations, constructors, destructors and assignment, which a host that
#    derives a manager links against;
#  - typeinfo, typeinfo name and virtual table (_ZTI, _ZTS, _ZTV) of the two
#    classes: a manager that a host derives from them, and its dynamic_cast,
#    refer to them;
#  - on Linux only, the same three of their bases CBaseKeyMapManager and
#    CKeyMapManagerImpl<...>: the typeinfo of a class refers to its bases', and
#    should a compiler give those default visibility they belong to the two
#    classes' type information, not to anything internal (today none is exported);
#  - on Linux only, objects of namespace std with GNU unique binding (nm type
#    "u", e.g. std::piecewise_construct): the standard library's headers give
#    them default visibility so that a process holds one copy; they are the
#    standard library's, not an interface of ours.
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 elf|pe <tool> <library>" >&2
    exit 2
fi
format=$1
tool=$2
library=$3

plain_names=(InitMapper RemoveMapper UnregisterMapper XReadSetting MapperCacheUserProfile
             MapperUserProfileTouched)
class_names='(14CKeyMapManager|17CJogKeyMapManager)'
base_names='(18CBaseKeyMapManager|18CKeyMapManagerImplI.*)'
required_class_symbols=(_ZN14CKeyMapManagerC1EP9tagKQMain _ZTV14CKeyMapManager
                        _ZN17CJogKeyMapManagerC1EP9tagKQMain _ZTV17CJogKeyMapManager)

# One "type name" line per exported name: nm's symbol type on Linux, "-" for a DLL.
exported_symbols() {
    case $format in
    elf)
        "$tool" -D --defined-only "$library" | awk 'NF >= 3 { print $2, $3 }'
        ;;
    pe)
        local dump
        dump=$("$tool" -p "$library")
        # Every address must have a name: an export by ordinal only escapes the name check.
        local addresses names
        addresses=$(awk '/^\tExport Address Table[ \t]+[0-9a-fA-F]+$/ { print $NF; exit }' <<<"$dump")
        names=$(awk '/^\t\[Name Pointer\/Ordinal\] Table[ \t]+[0-9a-fA-F]+$/ { print $NF; exit }' <<<"$dump")
        if [ -z "$addresses" ] || [ "$addresses" != "$names" ]; then
            echo "export table: ${addresses:-no} addresses but ${names:-no} names" >&2
            return 1
        fi
        awk '/^\[Ordinal\/Name Pointer\] Table/ { inside = 1; next }
             inside && /^$/ { inside = 0 }
             inside && /^\t\[ *[0-9]+\] / { print "-", $NF }' <<<"$dump"
        ;;
    *)
        echo "unknown format $format" >&2
        return 2
        ;;
    esac
}

is_allowed() {
    local type=$1 name=$2 plain
    for plain in "${plain_names[@]}"; do
        [ "$name" = "$plain" ] && return 0
    done
    [[ $name =~ ^_ZNK?${class_names} ]] && return 0
    [[ $name =~ ^_ZT[IVS]${class_names}$ ]] && return 0
    if [ "$format" = elf ]; then
        [[ $name =~ ^_ZT[IVS]${base_names}$ ]] && return 0
        [ "$type" = u ] && [[ $name =~ ^_ZSt ]] && return 0
    fi
    return 1
}

readable() {
    if command -v c++filt >/dev/null 2>&1; then
        printf '%s (%s)' "$1" "$(c++filt "$1")"
    else
        printf '%s' "$1"
    fi
}

symbols=$(exported_symbols)
failures=0
declare -A present=()
while read -r type name; do
    [ -n "$name" ] || continue
    present[$name]=1
    if ! is_allowed "$type" "$name"; then
        echo "not part of the library's interface: $(readable "$name")"
        failures=$((failures + 1))
    fi
done <<<"$symbols"

for name in "${plain_names[@]}" "${required_class_symbols[@]}"; do
    if [ -z "${present[$name]:-}" ]; then
        echo "missing export: $(readable "$name")"
        failures=$((failures + 1))
    fi
done

count=$(grep -c . <<<"$symbols" || true)
if [ "$failures" -ne 0 ]; then
    echo "$library: $failures problem(s) in its $count exports"
    exit 1
fi
echo "$library: $count exports, all of them the library's interface"
