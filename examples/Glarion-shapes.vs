T  Office corner from plane shapes, rug on the floor, tilted panel
F 3a
! Each surface: number, shape, base, cmb, emittance, name; on the next line
! x0 y0 z0 a t and the shape's dimensions (R: W H, T: 3 points, Q: 4 points).
! a is the azimuth from +y towards +x, t the tilt from +z (degrees).
S 1 R  0 0  0.70  floor
  4.0 3.0 0.0     0  0    4.0 3.0
S 2 R  0 0  0.90  wall_north
  0.0 3.0 0.0   180  90   4.0 2.5
S 3 R  0 0  0.90  wall_east
  4.0 3.0 0.0   270  90   3.0 2.5
S 4 T  1 0  0.60  rug
  4.0 3.0 0.0     0  0    1.0 1.0  2.0 1.0  1.5 2.0
O 5 Q
  2.5 1.0 0.3   225 60    0 0  1.0 0  1.0 0.8  0 0.8
E
