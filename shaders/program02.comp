#version 430
// Mesh index extraction: for every grid edge of a 30-cell voxel grid whose
// crossing value lies within [-1, 1], appends the two triangles that join
// the mesh vertices of the four voxels around that edge. The work group's z
// number selects the edge axis; index space is reserved with an atomic add
// on the indirect draw command's count.

layout(local_size_x = 1, local_size_y = 31, local_size_z = 31) in;

const int kCells = 30;
const int kCorners = kCells + 1;

layout(std430, binding = 0) buffer command { uint indirectCommand[]; };
layout(std430, binding = 1) buffer voxels { uint voxelToVertexIndices[]; };
layout(std430, binding = 2) buffer ind { uint meshIndices[]; };
layout(std430, binding = 3) buffer edges { vec4 normalsAndTs[]; };

uint vertexOf(ivec3 voxel)
{
    return voxelToVertexIndices[voxel.x + kCells * (voxel.y + kCells * voxel.z)];
}

void emitTriangle(uint a, uint b, uint c)
{
    uint base = atomicAdd(indirectCommand[0], 3u);
    meshIndices[base] = a;
    meshIndices[base + 1u] = b;
    meshIndices[base + 2u] = c;
}

void main()
{
    int axis = int(gl_WorkGroupID.z);
    ivec3 corner = ivec3(gl_WorkGroupID.x, gl_LocalInvocationID.y, gl_LocalInvocationID.z);
    if (axis > 2 || any(greaterThanEqual(corner, ivec3(kCorners))))
        return;
    int cornerIndex = corner.x + kCorners * (corner.y + kCorners * corner.z);
    float w = normalsAndTs[cornerIndex * 3 + axis].w;
    if (abs(w) > 1.0)
        return;

    // The two axes across the edge, in cyclic order so the winding is
    // consistent for all three edge directions.
    ivec3 u = ivec3(0);
    ivec3 v = ivec3(0);
    u[(axis + 1) % 3] = 1;
    v[(axis + 2) % 3] = 1;

    // The edge must lie inside the grid along its own axis and have voxels
    // on all four sides across it.
    if (corner[axis] >= kCells)
        return;
    if (corner[(axis + 1) % 3] < 1 || corner[(axis + 2) % 3] < 1 ||
        corner[(axis + 1) % 3] >= kCells || corner[(axis + 2) % 3] >= kCells)
        return;

    uint v0 = vertexOf(corner - u - v);
    uint v1 = vertexOf(corner - v);
    uint v2 = vertexOf(corner);
    uint v3 = vertexOf(corner - u);

    // The sign of the crossing tells which side is inside: flip the quad.
    if (w >= 0.0) {
        emitTriangle(v0, v1, v2);
        emitTriangle(v0, v2, v3);
    } else {
        emitTriangle(v0, v2, v1);
        emitTriangle(v0, v3, v2);
    }
}
