/*
 * Turns stored bit patterns into points and compares points with them by their bits, not by float
 * equality, so 0 and -0 count as different.
 */
#include "reference_points.h"

#include "bit_patterns.h"
#include "reference_data.h"

std::vector<vec3> referencePaintPoints()
{
    std::vector<vec3> points;
    // A row of six words gives two points, its first three words before its last three.
    for (const ReferenceRow& row : readReference("paint_vertices.txt", 6)) {
        points.push_back(vec3(floatFromBits(row.bits[0]), floatFromBits(row.bits[1]), floatFromBits(row.bits[2])));
        points.push_back(vec3(floatFromBits(row.bits[3]), floatFromBits(row.bits[4]), floatFromBits(row.bits[5])));
    }
    return points;
}

std::string pointsMismatch(const vec3* points, int count, const std::vector<vec3>& reference)
{
    // Checked first, because the loop below reads as many points as the reference holds.
    if (count != int(reference.size()))
        return std::to_string(count) + " points, the reference has " + std::to_string(reference.size());
    for (size_t i = 0; i < reference.size(); ++i)
        if (bits3Of(points[i]) != bits3Of(reference[i]))
            return "point " + std::to_string(i) + " is " + hexBits(points[i].x, points[i].y, points[i].z) +
                   ", the reference " + hexBits(reference[i].x, reference[i].y, reference[i].z);
    return "";
}
