T  Channel cross-section with a fin (2-D)
F 2
! vertices: number, x, y
V 1  0.0 0.0
V 2  2.0 0.0
V 3  2.0 1.0
V 4  0.0 1.0
V 5  1.0 0.2
V 6  1.0 0.7
V 7  0.5 0.0
V 8  1.5 0.0
! nr v1 v2 obs base cmb emit name
S 1  1 2  7  0  0  0.80  bottom
S 2  2 3  0  0  0  0.80  right
S 3  3 4  7  0  0  0.80  top
S 4  4 1  0  0  0  0.80  left
S 5  7 8  0  1  0  0.30  heater
S 6  5 6  0  0  0  0.50  fin_side
! obstruction: number and two vertices
O 7  5 6
E
