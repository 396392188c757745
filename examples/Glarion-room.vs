T  Office corner: floor, north and east walls, window, partition, table
F 3
C list=1 encl=0
! Floor 4 m (x) by 3 m (y), walls 2.5 m high; the surfaces face into the room.
! floor corners and wall tops
V  1   0.0  0.0  0.0
V  2   4.0  0.0  0.0
V  3   4.0  3.0  0.0
V  4   0.0  3.0  0.0
V  5   4.0  0.0  2.5
V  6   4.0  3.0  2.5
V  7   0.0  3.0  2.5
! window in the east wall (x = 4)
V  8   4.0  1.0  1.0
V  9   4.0  1.0  2.0
V 10   4.0  2.0  2.0
V 11   4.0  2.0  1.0
! free-standing partition in the plane x = 2
V 12   2.0  0.5  0.0
V 13   2.0  1.5  0.0
V 14   2.0  1.5  1.5
V 15   2.0  0.5  1.5
! table top at 0.8 m
V 16   0.5  2.0  0.8
V 17   1.5  2.0  0.8
V 18   1.5  2.8  0.8
V 19   0.5  2.8  0.8
!  nr  v1  v2  v3  v4  base cmb  emit  name
S   1   1   2   3   4    0   0   0.70  floor
S   2   3   6   7   4    0   0   0.90  wall_north
S   3   2   5   6   3    0   0   0.90  wall_east
S   4   8   9  10  11    3   0   0.84  window
! obstructions: number and four vertices only
O   5  12  15  14  13
O   6  16  17  18  19
E
