// The display sequence (module v3chk): the painter's order of the surfaces
// for the current view. Cheap groups first (edge-on, and the surfaces with
// the whole geometry on their front side), then the rest ordered pairwise
// where their projections overlap, by depth at the overlap's centroid.
#pragma once

#include <cstdint>

#include "viewer/core/geometry.h"
#include "viewer/scene/draw_fill.h"
#include "viewer/scene/v3chk.h"

namespace viewer {

// Transforms the vertices for M relative to scene_frame's centre and orders
// the surfaces into SEQ[1.._ntot] (SEQ[_ntot + 1] stays 0); then leaves XYZT
// and the pixels PT as the plain transform and fit give them, so that the
// frame changes no pixel, unless the plain transform would place the scene
// coarsely (world_view_is_exact): then XYZT stays in the frame. Shows the status text while it works, appends SEQ
// to the --sequence file when one was asked for, and returns 1: the position
// in SEQ from which the caller draws next.
int compute_sequence(const ViewMatrix& M, const Vec3* xyz, Vec3* xyzt, ScreenPoint* pt,
                     SurfaceRecord3D* srf, std::int32_t* seq);

// The ordering step of compute_sequence: surface_view_fields, then the
// groups and the pairwise order into seq[1.._ntot], with its log lines.
// "Surface sort failed" (fatal) when the constraints hold a cycle.
void order_surfaces(SurfaceRecord3D* srf, const Vec3* xyzt, std::int32_t* seq);

}  // namespace viewer
