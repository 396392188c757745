T  Instrument cabinet with a peaked lid
F 3
C list=1 encl=1
! Cabinet 2 m x 1 m x 1 m; all surfaces face the inside.
! The lid is two panels meeting at a ridge that is 8 cm higher at the back,
! so neither lid panel is flat.
V 1   0    0    0
V 2   2    0    0
V 3   2    1    0
V 4   0    1    0
V 5   0    0    1
V 6   2    0    1
V 7   2    1    1
V 8   0    1    1
V 9   1    0    1
V 10  1    1    1.08
! shelf
V 11  0.5  0.2  0.5
V 12  1.5  0.2  0.5
V 13  1.5  0.8  0.5
V 14  0.5  0.8  0.5
! vent in the floor
V 15  0.2  0.3  0
V 16  0.6  0.3  0
V 17  0.6  0.7  0
V 18  0.2  0.7  0
S 1   1  2  3  4   0 0  0.85  floor
S 2  15 16 17 18   1 0  0.30  vent
S 3   1  5  6  2   0 0  0.85  front
S 4   4  3  7  8   0 0  0.85  back
S 5   8  7 10  0   0 0  0.85  gable
S 6   1  4  8  5   0 0  0.85  left
S 7   2  6  7  3   0 0  0.85  right
S 8   5  8 10  9   0 0  0.90  lid-l
S 9   9 10  7  6   0 0  0.90  lid-r
O 10 11 12 13 14
E
