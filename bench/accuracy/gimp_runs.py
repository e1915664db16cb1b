"""Runs a GIMP procedure on every case in ONE headless GIMP session.

Per run the Script-Fu below loads the scene, turns the start mask into the
selection (loaded as a layer, copied into a layer mask, the mask selected),
makes the procedure call, and saves the resulting selection as a PNG mask
(white where selected). A failing call only loses its own run: each run is
wrapped in Script-Fu's catch. All runs sit in one generated script, loaded by
one batch command (definitions do not outlive a batch command).

The session uses a copy of a scratch profile made once under
ROOT/gimp/profile, never the user's own, through the end-to-end tests'
shell helpers (tests/e2e/lib.sh).
"""

import os
import shutil
import subprocess
import tempfile

import cv2

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
E2E_LIB = os.path.join(REPO, "tests", "e2e", "lib.sh")

# IMG and DRW are bound to the loaded image and its layer when the call runs.
SCRIPT = """
(define (vilo-accuracy-run image-file start-file mask-file)
  (let* ((img (car (gimp-file-load RUN-NONINTERACTIVE image-file image-file)))
         (drw (car (gimp-image-get-active-drawable img)))
         (start (car (gimp-file-load-layer RUN-NONINTERACTIVE img start-file))))
    (gimp-image-insert-layer img start 0 -1)
    (let ((mask (car (gimp-layer-create-mask start ADD-MASK-COPY))))
      (gimp-layer-add-mask start mask)
      (gimp-image-select-item img CHANNEL-OP-REPLACE mask))
    (gimp-image-remove-layer img start)
    (gimp-image-set-active-layer img drw)
    %(call)s
    (let ((out (car (gimp-layer-new img (car (gimp-image-width img)) (car (gimp-image-height img))
                                    RGB-IMAGE "result" 100 LAYER-MODE-NORMAL))))
      (gimp-image-insert-layer img out 0 -1)
      (gimp-context-set-foreground '(0 0 0))
      (gimp-drawable-fill out FILL-FOREGROUND)
      (if (= (car (gimp-selection-is-empty img)) FALSE)
          (gimp-drawable-edit-fill out FILL-WHITE))
      (file-png-save-defaults RUN-NONINTERACTIVE img out mask-file mask-file))
    (gimp-image-delete img)))
"""

SESSION = """
set -u
. "$1"
template=$2 plugin=$3 LOG=$4
shift 4
[ -d "$template/.config/GIMP/2.10" ] || vilo_make_profile "$template" || exit 1
vilo_use_profile_copy "$template"
trap 'rm -rf "$SCRATCH"' EXIT
vilo_install_plugin "$plugin"
vilo_gimp_batch "$@"
"""


def scheme_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def run_session(jobs, out_folder, plugin, call, work_folder):
    """Runs `call` (Script-Fu using IMG and DRW) on every job; returns
    {job: mask or None} and the path of GIMP's log."""
    os.makedirs(out_folder, exist_ok=True)
    os.makedirs(work_folder, exist_ok=True)
    script = os.path.join(work_folder, "accuracy.scm")
    outputs = {job: os.path.join(out_folder, "%s_%s.png" % (job.case, job.start)) for job in jobs}
    with open(script, "w") as f:
        f.write(SCRIPT % {"call": call.replace("IMG", "img").replace("DRW", "drw")})
        for job, output in outputs.items():
            if os.path.exists(output):
                os.remove(output)
            f.write(
                "(catch #f (vilo-accuracy-run %s %s %s))\n"
                % (scheme_string(job.image), scheme_string(job.start_mask), scheme_string(output))
            )
    commands = ["(load %s)" % scheme_string(script)]
    log = os.path.join(work_folder, "gimp.log")
    env = dict(os.environ, GIMP_TIMEOUT=str(120 + 60 * len(jobs)), TMPDIR=tempfile.gettempdir())
    subprocess.run(
        ["bash", "-c", SESSION, "session", E2E_LIB, os.path.join(work_folder, "profile"), plugin, log] + commands,
        env=env,
        check=False,
    )
    masks = {}
    for job, output in outputs.items():
        image = cv2.imread(output, cv2.IMREAD_GRAYSCALE) if os.path.exists(output) else None
        masks[job] = None if image is None else image >= 128
    return masks, log


def gimp_available():
    return shutil.which("gimp-console-2.10") is not None and os.path.exists(E2E_LIB)
