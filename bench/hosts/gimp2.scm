; One comparison case on GIMP 2.10: loads the scene, sets up the outline
; (frame: nothing; ellipse: a selection; path: a closed rectangle path),
; runs the basic procedure with the defaults and saves the selection as PGM.
(define (vilo-host-case in out outline x y w h blur radius)
  (let* ((img (car (gimp-file-load RUN-NONINTERACTIVE in in)))
         (drw (car (gimp-image-get-active-drawable img))))
    (cond ((equal? outline "ellipse")
           (gimp-image-select-ellipse img CHANNEL-OP-REPLACE x y w h))
          ((equal? outline "path")
           (let ((path (car (gimp-vectors-new img "outline")))
                 (r (+ x w)) (b (+ y h)))
             (gimp-image-insert-vectors img path 0 0)
             (gimp-vectors-stroke-new-from-points
              path 0 24 (vector x y x y x y r y r y r y r b r b r b x b x b x b) TRUE))))
    (vilo-plug-in RUN-NONINTERACTIVE img drw 500 1 40 0.2 0.7 1.0 2.0 1 1 1 blur radius 0)
    (let ((mask (car (gimp-selection-save img))))
      (file-pgm-save RUN-NONINTERACTIVE img mask out out 1))))
