; The main job on the bundled sample: a rough elliptic selection around the
; object, Vilo run on it, and two pictures of the result: the photo with the
; rough outline (blue) and the result (red) drawn in, and the selection mask.

(define (vilo-demo input outline-png mask-png x y w h)
  (let* ((img (car (gimp-file-load RUN-NONINTERACTIVE input input)))
         (drw (car (gimp-image-get-active-drawable img)))
         (rough 0))
    (gimp-image-select-ellipse img CHANNEL-OP-REPLACE x y w h)
    (set! rough (car (gimp-selection-save img)))

    ; Tension 1.0, rigidity 0.7: arguments 7 and 8 cross over.
    (vilo-plug-in RUN-NONINTERACTIVE img drw 500 1 40 0.2 0.7 1.0 2.0 1 1 1 0 5.0 0)

    ; The mask of the result.
    (let* ((mask (car (gimp-layer-new img (car (gimp-image-width img))
                                      (car (gimp-image-height img)) RGB-IMAGE "mask" 100
                                      LAYER-MODE-NORMAL))))
      (gimp-image-insert-layer img mask 0 0)
      (gimp-context-set-foreground '(0 0 0))
      (gimp-drawable-fill mask FILL-FOREGROUND)
      (gimp-drawable-edit-fill mask FILL-WHITE)
      (file-png-save-defaults RUN-NONINTERACTIVE img mask mask-png mask-png)
      (gimp-image-remove-layer img mask))

    ; Both outlines drawn into the photo.
    (gimp-context-set-stroke-method STROKE-LINE)
    (gimp-context-set-line-width 3.0)
    (gimp-context-set-antialias TRUE)
    (gimp-context-set-foreground '(255 0 0))
    (gimp-drawable-edit-stroke-selection drw)
    (gimp-image-select-item img CHANNEL-OP-REPLACE rough)
    (gimp-context-set-foreground '(40 90 255))
    (gimp-drawable-edit-stroke-selection drw)
    (file-png-save-defaults RUN-NONINTERACTIVE img drw outline-png outline-png)
    (gimp-image-delete img)))

; Both procedures on one photograph from the same rough ellipse: the rough
; outline in blue, each result in red, one picture per procedure.
(define (vilo-demo-outline img drw rough result-png)
  (gimp-context-set-stroke-method STROKE-LINE)
  (gimp-context-set-line-width 3.0)
  (gimp-context-set-antialias TRUE)
  (gimp-context-set-foreground '(255 0 0))
  (gimp-drawable-edit-stroke-selection drw)
  (gimp-image-select-item img CHANNEL-OP-REPLACE rough)
  (gimp-context-set-foreground '(40 90 255))
  (gimp-drawable-edit-stroke-selection drw)
  (file-png-save-defaults RUN-NONINTERACTIVE img drw result-png result-png))

(define (vilo-demo-compare input snake-png object-png x y w h)
  (let* ((a (car (gimp-file-load RUN-NONINTERACTIVE input input)))
         (a-drw (car (gimp-image-get-active-drawable a)))
         (b (car (gimp-file-load RUN-NONINTERACTIVE input input)))
         (b-drw (car (gimp-image-get-active-drawable b)))
         (a-rough 0)
         (b-rough 0))
    (gimp-image-select-ellipse a CHANNEL-OP-REPLACE x y w h)
    (set! a-rough (car (gimp-selection-save a)))
    (gimp-image-select-ellipse b CHANNEL-OP-REPLACE x y w h)
    (set! b-rough (car (gimp-selection-save b)))
    ; The snake with its defaults (arguments 7 and 8 cross over).
    (vilo-plug-in RUN-NONINTERACTIVE a a-drw 500 1 40 0.2 0.7 1.0 2.0 1 1 1 0 5.0 0)
    ; The object select with its defaults, no hints, no path.
    (vilo-plug-in-object RUN-NONINTERACTIVE b b-drw 0.5 3 0.5 0.5 -1 0)
    (vilo-demo-outline a a-drw a-rough snake-png)
    (vilo-demo-outline b b-drw b-rough object-png)
    (gimp-image-delete a)
    (gimp-image-delete b)))
