// SPDX-License-Identifier: MIT
// Where an arithmetic fault arose: the step of the viewing pipeline, of the
// fit or of reading a number, and the vertex, edge or field it concerns.
// A plain value, filled in only on the way out of a fault.
#pragma once

#include <cstdint>

namespace mirador {

enum class FaultStep : std::uint8_t {
    Unknown,
    // The view orientation matrix.
    RotationRz,                 // VPN normalised
    RotationRx,                 // VUP x Rz, normalised
    RotationRy,                 // Rz x Rx
    ViewOrientationProduct,     // R T(-VRP)
    // The normalizing matrix, in its order of computation. The entries of
    // T1 and T2 are negations and halves of sums of doubles: they cannot fault.
    WindowCentre,               // CW
    DirectionOfProjection,      // DOP = CW - PRP
    ShearX,                     // shx = -DOP.x / DOP.z
    ShearY,                     // shy = -DOP.y / DOP.z
    ScaleX,                     // the x entry of S (sx in perspective)
    ScaleY,                     // the y entry of S (sy)
    ScaleZ,                     // the z entry of S (sz)
    FrontDepth,                 // z_min (perspective)
    MppZZ,                      // Mpp[3,3] = 1 / (1 + z_min)
    MppZW,                      // Mpp[3,4] = -z_min / (1 + z_min)
    NormalizingProduct,         // Mpp (S (T2 (SH T1)))
    // The drawing.
    TotalProduct,               // normalizing x view orientation
    VertexTransform,            // number: the vertex
    Viewport,                   // the viewport matrix
    Clip,                       // number: the edge
    DevicePoint,                // X', Y', W' and X'/W', Y'/W'; number: the edge
    PixelRange,                 // a pixel beyond 32 bits; number: the edge
    // Elsewhere.
    FitStore,                   // a store of the fit to a model
    MoveStore,                  // a store of a move of the camera (orbit, pan, zoom)
    FieldValue,                 // a field's number beyond a double; number: the edit
    SceneCoordinate,            // a scene file's coordinate beyond a double; number: the vertex
    WorldStage,                 // the world stage's picture: the model and the camera in world coordinates
    NormalizedStage,            // the normalized stage's picture: the canonical volume and the model in it
    // A step's picture (--stage STEP): the model after that step's factor,
    // drawn through the observer, in the order of StageStep.
    CameraStage,
    TranslateVrpStage,
    RotateStage,
    TranslatePrpStage,
    ShearStage,
    TranslateWindowStage,
    ScaleStage,
    CanonicalStage,
    // Not arithmetic: a camera file that cannot be read; number: the line
    // at fault, 0 for the file as a whole.
    CameraFile,
};

struct FaultSite {
    FaultStep step = FaultStep::Unknown;
    std::int32_t number = 0;  // the vertex, edge or edit from 1; 0 for none
    friend bool operator==(const FaultSite&, const FaultSite&) = default;
};

}  // namespace mirador
