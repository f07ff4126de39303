#pragma once

// Resource IDs of the bare window's two pictures.
#define kImage1Bitmap 201
#define kImage2Bitmap 202
