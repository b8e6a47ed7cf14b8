# The comparison's job as a hash join: the file entries of the second list
# (a letter or digit first, a blank 13th, a '.' among the first 13) whose
# base name (up to the first '.' or blank) no entry of the first list has,
# cut to 119 bytes as a read of them is and trimmed at the end.
function entry(s) { return s ~ /^[A-Za-z0-9]/ && substr(s, 13, 1) == " " && index(substr(s, 1, 13), ".") > 0 }
function base(s) { s = substr(s, 1, 13); sub(/[. ].*/, "", s); return s }
NR == FNR { if (entry($0)) old[base($0)] = 1; next }
entry($0) && !(base($0) in old) { s = substr($0, 1, 119); sub(/[ \t\r]+$/, "", s); print s }
