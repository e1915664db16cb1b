# Reads object_gimp_bench.sh's GIMP log: prints the host's step times and
# one line per size with the peaks of its two runs (snake first, printed
# just before it), and fails when a run failed (its time shows as -1.00 s,
# or -1,00 s where the plug-ins print numbers in a German or French
# locale), on an error line, or without both sizes.
/^vilo peak /   { peak[n++ % 2] = $5; next }
/^vilo step /   { print; next }
/ MP /          { printf "%s; peak B/px %s vs %s\n", $0, peak[0], peak[1]; sizes++
                  if (/ -1[.,]00 s/) failed = 1; next }
/rror/          { print; failed = 1 }
END             { exit failed || sizes < 2 }
