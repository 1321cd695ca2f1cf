# Sorts the ThreadSanitizer reports of scripts/tsan into ours and the rest.
#
# A report is ours when the top frame of the current access's stack or of the previous
# access's stack lies in our source tree (`root`, a path ending in "/"). The top frame
# is the first one that is neither the sanitizer's own (its interceptor of memcpy,
# new, pthread_create and the like stands for the call its caller made) nor a system
# header's template compiled into our code (the vector index of ours that raced).
# A frame in a system library, the C++ one included, is not ours on one side alone:
# the sanitizer only sees the calls of instrumented code, so a library's frame with
# ours below it may have been reached through Qt or the web engine without their
# frames showing. When both accesses are in a system library called directly by our
# code (two of our threads assigning one std::string: memcpy under the library's
# _M_assign under ours, on both sides), the race is ours all the same.
#
# Prints one line per report, "ours<TAB>frame" or "rest<TAB>frame" (the frame that
# decided, or the current access's top frame), then "total<TAB>ours<TAB>rest".
#
# Run: awk -v root=/path/to/tree/ -v build=/path/to/tree/build-tsan/ -f tsan-reports.awk \
#        build-tsan/tsan/report.*

function frame_text(line) {
    sub(/^ *#[0-9]+ /, "", line)
    sub(/ \(BuildId: [0-9a-f]+\)$/, "", line)
    return line
}

# Source path of a frame ("func path/file.cpp:12:3 (module+0x1)"), made absolute (a
# relative one is taken from `build`, where the compiler ran) and without "..", or "".
function frame_path(line,   text, path, n, parts, out, i, k) {
    text = frame_text(line)
    if (!match(text, / [^ ]+:[0-9]+(:[0-9]+)? \([^()]*\)$/)) return ""
    path = substr(text, RSTART + 1, RLENGTH - 1)
    sub(/:[0-9]+(:[0-9]+)? \(.*$/, "", path)
    if (path !~ /^\//) path = build path
    n = split(path, parts, "/")
    k = 0
    for (i = 1; i <= n; ++i) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == "..") {
            if (k > 0) --k
            continue
        }
        out[++k] = parts[i]
    }
    path = ""
    for (i = 1; i <= k; ++i) path = path "/" out[i]
    return path
}

function runtime_frame(line,   path) {
    if (line ~ /[(\/]libtsan\.so[.0-9]*\+/) return 1
    path = frame_path(line)
    return path ~ /^\/usr\/(include|lib\/gcc)\// || path ~ /\/libsanitizer\//
}

function ours_frame(line,   path) {
    path = frame_path(line)
    return path != "" && index(path "/", root) == 1
}

# A frame of a shared library outside our tree ("... (libstdc++.so.6+0x1)").
function library_frame(line) {
    return !ours_frame(line) && frame_text(line) ~ /\((\/[^()]*\/)?lib[^\/()]*\.so[.0-9]*\+0x[0-9a-f]+\)$/
}

# Our frame directly under a library's top frame on this access's stack.
function ours_under_library(s) {
    return top[s] != "" && under[s] != "" && library_frame(top[s]) && ours_frame(under[s])
}

function finish(   decided, mine) {
    if (!open) return
    open = 0
    mine = (top[1] != "" && ours_frame(top[1])) || (top[2] != "" && ours_frame(top[2]))
    if (mine) {
        decided = ours_frame(top[1]) ? top[1] : top[2]
        ++ours
    } else if (ours_under_library(1) && ours_under_library(2)) {
        mine = 1
        decided = under[1]
        ++ours
    } else {
        decided = top[1] != "" ? top[1] : top[2]
        ++rest
    }
    printf "%s\t%s\n", mine ? "ours" : "rest", decided == "" ? "(no frame)" : frame_text(decided)
}

BEGIN { ours = 0; rest = 0; open = 0 }

/WARNING: ThreadSanitizer:/ {
    finish()
    open = 1
    stack = 0; next_stack = 1; top[1] = ""; top[2] = ""; under[1] = ""; under[2] = ""
    next
}

/^=+$/ { finish(); next }

open && /^ *#[0-9]+ / {
    if (stack == 0) {
        stack = next_stack
        next_stack = 3  # stacks other than the two accesses' are not looked at
    }
    if ((stack == 1 || stack == 2) && !runtime_frame($0)) {
        if (top[stack] == "") top[stack] = $0
        else if (under[stack] == "") under[stack] = $0
    }
    next
}

open {
    stack = 0
    if ($0 ~ /^ *Previous /) next_stack = 2
}

END {
    finish()
    printf "total\t%d\t%d\n", ours, rest
}
