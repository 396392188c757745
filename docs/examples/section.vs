T  Channel with a heated strip and a baffle (2-D)
F 2
! vertices: number x y
V 1  0   0
V 2  2   0
V 3  2   1
V 4  0   1
V 5  0.5 0
V 6  1.5 0
V 7  1   0.3
V 8  1   0.7
! surfaces: number v1 v2 obs base cmb emit name
S 1  1 2  6  0 0  0.80  bottom
S 2  2 3  0  0 0  0.80  right
S 3  3 4  6  0 0  0.80  top
S 4  4 1  0  0 0  0.80  left
S 5  5 6  0  1 0  0.30  heater
! obstruction: number v1 v2
O 6  7 8
E
