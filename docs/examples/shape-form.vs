T  Room corner from plane shapes
F 3a
! surface: number shape base cmb emit name
!   next line: x0 y0 z0 a t, then the dimensions
S 1 R  0 0  0.90  floor
  5 4 0    0  0    5 4
S 2 R  0 0  0.85  north
  0 4 0  180 90    5 2.5
S 3 R  0 0  0.85  east
  5 4 0  270 90    4 2.5
S 4 T  1 0  0.60  rug
  5 4 0    0  0    1 1  3 1  2 2
O 5 Q
  2 1 0.5  0 60    0 0  1 0  1 1  0 1
E
