# Sorts the ThreadSanitizer reports of scripts/tsan into ours and the rest.
#
# A report is ours when the top frame of the current access's stack or of the previous
# access's stack lies in our source tree (`root`, a path ending in "/"). The top frame
# is the first one outside the sanitizer's own interceptors and outside the C and C++
# standard libraries and their headers: a memcpy or a vector index that races was
# called by the frame below it, and that frame is the code that raced.
#
# Prints one line per report, "ours<TAB>frame" or "rest<TAB>frame" (the frame that
# decided, or the current access's top frame), then "total<TAB>ours<TAB>rest".
#
# Run: awk -v root=/path/to/tree/ -f tsan-reports.awk build-tsan/tsan/report.*

function frame_text(line) {
    sub(/^ *#[0-9]+ /, "", line)
    sub(/ \(BuildId: [0-9a-f]+\)$/, "", line)
    return line
}

# Source path of a frame ("func /path/file.cpp:12:3 (module+0x1)"), or "".
function frame_path(line,   text, n, parts, i) {
    text = frame_text(line)
    n = split(text, parts, " ")
    for (i = n; i >= 1; --i) {
        if (parts[i] ~ /^\//) return parts[i]
    }
    return ""
}

function runtime_frame(line,   path) {
    if (line ~ /[(\/](libtsan|libstdc\+\+|libc|libm|libgcc_s)\.so[.0-9]*\+/) return 1
    path = frame_path(line)
    return path ~ /^\/usr\/(include|lib\/gcc)\// || path ~ /\/libsanitizer\// || path ~ /sanitizer_common/
}

function ours_frame(line,   path) {
    path = frame_path(line)
    return path != "" && index(path, root) == 1
}

function finish(   decided, mine) {
    if (!open) return
    open = 0
    mine = (top[1] != "" && ours_frame(top[1])) || (top[2] != "" && ours_frame(top[2]))
    if (mine) {
        decided = ours_frame(top[1]) ? top[1] : top[2]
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
    stack = 0; next_stack = 1; top[1] = ""; top[2] = ""
    next
}

/^=+$/ { finish(); next }

open && /^ *#[0-9]+ / {
    if (stack == 0) {
        stack = next_stack
        next_stack = 3  # stacks other than the two accesses' are not looked at
    }
    if ((stack == 1 || stack == 2) && top[stack] == "" && !runtime_frame($0)) top[stack] = $0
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
