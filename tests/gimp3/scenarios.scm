; Script-Fu scenarios for the GIMP 3 host: how scripts call the procedures,
; with named arguments (#:name value) and the drawables as a vector. Loaded
; by run_scenario.sh, which calls (run-scenario "NAME").

(define failures 0)

(define (check ok what)
  (if (not ok) (set! failures (+ failures 1)))
  (display (string-append (if ok "PASS: " "FAIL: ") what "\n")))

; A grey disc of radius 28 at (60, 50) on a light field, in one RGB layer.
(define (disc-image)
  (let* ((img (car (gimp-image-new 120 100 RGB)))
         (layer (car (gimp-layer-new img "disc" 120 100 RGB-IMAGE 100 LAYER-MODE-NORMAL))))
    (gimp-image-insert-layer img layer 0 0)
    (gimp-context-push)
    (gimp-context-set-antialias FALSE)
    (gimp-context-set-foreground '(220 220 220))
    (gimp-drawable-fill layer FILL-FOREGROUND)
    (gimp-image-select-ellipse img CHANNEL-OP-REPLACE 32 22 56 56)
    (gimp-context-set-foreground '(40 40 40))
    (gimp-drawable-edit-fill layer FILL-FOREGROUND)
    (gimp-selection-none img)
    (gimp-context-pop)
    (list img layer)))

(define (scenario-script-fu-named-arguments)
  (let* ((made (disc-image)) (img (car made)) (layer (cadr made)))
    (gimp-image-select-ellipse img CHANNEL-OP-REPLACE 24 16 84 74)
    (vilo-plug-in #:run-mode RUN-NONINTERACTIVE
                  #:image img
                  #:drawables (vector layer)
                  #:iterations 300
                  #:export-path 1)
    (check (= (car (gimp-selection-is-empty img)) FALSE) "the named call made a selection")
    (check (= (vector-length (car (gimp-image-get-paths img))) 1)
           "export-path 1 kept the Vilo path")
    ; A point inside the disc is selected, one on the light field is not.
    (check (> (car (gimp-selection-value img 60 50)) 128) "the disc's centre is selected")
    (check (< (car (gimp-selection-value img 95 50)) 128) "the field beside it is not")))

(define (scenario-script-fu-calling-error-for-two-drawables)
  (let* ((made (disc-image)) (img (car made)) (layer (cadr made))
         (second (car (gimp-layer-new img "second" 120 100 RGB-IMAGE 100 LAYER-MODE-NORMAL))))
    (gimp-image-insert-layer img second 0 0)
    (check (equal? (catch "refused"
                     (vilo-plug-in-advanced #:run-mode RUN-NONINTERACTIVE
                                            #:image img
                                            #:drawables (vector layer second))
                     "ran")
                   "refused")
           "two drawables are refused")))

; 2.10 scripts' positional calls, with the drawable in a vector: GIMP 3
; still takes them (with a warning about the form).
(define (scenario-script-fu-positional-arguments)
  (let* ((made (disc-image)) (img (car made)) (layer (cadr made)))
    (gimp-image-select-ellipse img CHANNEL-OP-REPLACE 24 16 84 74)
    (vilo-plug-in RUN-NONINTERACTIVE img (vector layer) 500 1 40 0.2 0.7 1.0 2.0 1 1 1 0 5.0 1)
    (check (= (vector-length (car (gimp-image-get-paths img))) 1)
           "the 16th value (export-path 1) arrived")
    (check (> (car (gimp-selection-value img 60 50)) 128) "the disc's centre is selected")))

; The object procedure, named arguments: the rest keep their defaults.
(define (scenario-script-fu-object-named-arguments)
  (let* ((made (disc-image)) (img (car made)) (layer (cadr made)))
    (gimp-image-select-ellipse img CHANNEL-OP-REPLACE 24 16 84 74)
    (vilo-plug-in-object #:run-mode RUN-NONINTERACTIVE
                         #:image img
                         #:drawables (vector layer)
                         #:smoothness 0.6
                         #:keep-path TRUE)
    (check (= (vector-length (car (gimp-image-get-paths img))) 1)
           "keep-path kept the Vilo object path")
    (check (> (car (gimp-selection-value img 60 50)) 128) "the disc's centre is selected")
    (check (< (car (gimp-selection-value img 95 50)) 128) "the field beside it is not")
    (check (equal? (catch "refused"
                     (vilo-plug-in-object #:run-mode RUN-NONINTERACTIVE
                                          #:image img
                                          #:drawables (vector))
                     "ran")
                   "refused")
           "no drawable is refused")))

(define (run-scenario name)
  (cond ((equal? name "script-fu-named-arguments") (scenario-script-fu-named-arguments))
        ((equal? name "script-fu-positional-arguments") (scenario-script-fu-positional-arguments))
        ((equal? name "script-fu-object-named-arguments")
         (scenario-script-fu-object-named-arguments))
        ((equal? name "script-fu-calling-error-for-two-drawables")
         (scenario-script-fu-calling-error-for-two-drawables)))
  (display (string-append "SCENARIO END " name ": " (number->string failures) " failed\n")))
