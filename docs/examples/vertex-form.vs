T  Floor with a rug, a triangular gable and a low wall
F 3
C list=1 encl=0
! vertices: number x y z
V 1   0   0 0
V 2   5   0 0
V 3   5   4 0
V 4   0   4 0
V 5   1   1 0
V 6   3   1 0
V 7   3   2 0
V 8   1   2 0
V 9   0   0 1
V 10  5   0 1
V 11  2.5 4 2
! surfaces: number v1 v2 v3 v4 base cmb emit name
S 1   1 2 3 4   0 0  0.90  floor
S 2   5 6 7 8   1 0  0.60  rug
S 3   4 3 11 0  0 0  0.85  gable
! obstruction: number v1 v2 v3 v4
O 4   1 2 10 9
E
