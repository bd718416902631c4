/*
 * Feeds polygon contours to GLU and collects what its callbacks report. tessellate() drops the
 * previous result, copies the points into three-component doubles and plays the contours between
 * GLU's begin and end calls. Meanwhile the static callbacks, reaching the object through the
 * polygon data pointer, append corners, store new points for crossings or set the failure flag.
 * area() and failed() describe the latest tessellate() call.
 */
#pragma once

// The outside judge of the fill triangulation: GLU's tessellator, given
// the same flattened contours under the same rule, as triangles.

#include <GL/glu.h>

#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "TessShapes.h"

namespace coreplayer::tess_test {

class GluTessellation {
public:
    GluTessellation() : m_tess(gluNewTess())
    {
        // The _DATA callbacks also receive the pointer given to gluTessBeginPolygon(), which is
        // how static functions find their object.
        gluTessCallback(m_tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&begin));
        gluTessCallback(m_tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&vertex));
        gluTessCallback(m_tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&combine));
        gluTessCallback(m_tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&error));
        // An edge-flag callback makes the tessellator emit plain triangles.
        gluTessCallback(m_tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&edgeFlag));
        // The input lies in the plane z = 0, so the normal is given instead of being worked out by
        // GLU from the points.
        gluTessNormal(m_tess, 0, 0, 1);
    }
    ~GluTessellation() { gluDeleteTess(m_tess); }
    // The object owns the tessellator handle; a copy would delete it a second time.
    GluTessellation(const GluTessellation&) = delete;
    GluTessellation& operator=(const GluTessellation&) = delete;

    // Returns the triangles' corners, three per triangle, x and y each.
    const std::vector<double>& tessellate(const std::vector<Polygon>& contours, bool evenOdd)
    {
        // The returned reference is to this vector, so another call overwrites a result the caller
        // still holds.
        m_triangles.clear();
        m_combined.clear();
        m_failed = false;
        m_points.clear();
        for (const Polygon& p : contours)
            for (size_t i = 0; i + 1 < p.xy.size(); i += 2)
                m_points.push_back({p.xy[i], p.xy[i + 1], 0});
        gluTessProperty(m_tess, GLU_TESS_WINDING_RULE, evenOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
        gluTessBeginPolygon(m_tess, this);
        // Counts on across contours, in step with the copying loop above. Both loops skip an
        // unpaired last coordinate, which keeps the indices aligned.
        size_t next = 0;
        for (const Polygon& p : contours) {
            gluTessBeginContour(m_tess);
            for (size_t i = 0; i + 1 < p.xy.size(); i += 2, ++next)
                gluTessVertex(m_tess, m_points[next].data(), m_points[next].data());
            gluTessEndContour(m_tess);
        }
        gluTessEndPolygon(m_tess);
        return m_triangles;
    }

    bool failed() const { return m_failed; }

    double area() const
    {
        double sum = 0;
        for (size_t i = 0; i + 5 < m_triangles.size(); i += 6) {
            const double* t = &m_triangles[i];
            // Half the cross product of two sides: corners (0, 0), (4, 0), (0, 3) give |4 * 3 - 0
            // * 0| / 2 = 6. The absolute value makes the result independent of the corner order.
            sum += std::abs((t[2] - t[0]) * (t[5] - t[1]) - (t[4] - t[0]) * (t[3] - t[1])) / 2;
        }
        return sum;
    }

private:
    static void begin(GLenum, void*) {}
    static void edgeFlag(GLboolean, void*) {}
    static void vertex(void* data, void* self)
    {
        const double* v = static_cast<const double*>(data);
        auto* t = static_cast<GluTessellation*>(self);
        t->m_triangles.push_back(v[0]);
        t->m_triangles.push_back(v[1]);
    }
    static void combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* self)
    {
        auto* t = static_cast<GluTessellation*>(self);
        t->m_combined.push_back({coords[0], coords[1], coords[2]});
        *out = t->m_combined.back().data();
    }
    static void error(GLenum, void* self) { static_cast<GluTessellation*>(self)->m_failed = true; }

    GLUtesselator* m_tess;
    // GLU keeps the addresses it is given until the polygon ends. A deque's elements stay in place
    // as it grows, which matters for m_combined, filled while GLU is running.
    std::deque<std::array<double, 3>> m_points;
    std::deque<std::array<double, 3>> m_combined;
    std::vector<double> m_triangles;
    bool m_failed = false;
};

} // namespace coreplayer::tess_test
