#pragma once

// cairo's image backend as the judge of blend modes: each source pixel
// composited onto its destination pixel with one operator, or through the
// alpha of a mask.

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace coreplayer {

// Premultiplied 0xAARRGGBB words in, the destinations after the operator out.
inline std::vector<uint32_t> cairoBlend(const std::vector<uint32_t>& sources,
                                        const std::vector<uint32_t>& destinations, cairo_operator_t op)
{
    const int width = int(sources.size());
    cairo_surface_t* destination = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, 1);
    cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, 1);
    cairo_surface_flush(destination);
    cairo_surface_flush(source);
    std::memcpy(cairo_image_surface_get_data(destination), destinations.data(), destinations.size() * 4);
    std::memcpy(cairo_image_surface_get_data(source), sources.data(), sources.size() * 4);
    cairo_surface_mark_dirty(destination);
    cairo_surface_mark_dirty(source);
    cairo_t* cr = cairo_create(destination);
    cairo_set_operator(cr, op);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(destination);
    std::vector<uint32_t> out(sources.size());
    std::memcpy(out.data(), cairo_image_surface_get_data(destination), out.size() * 4);
    cairo_surface_destroy(source);
    cairo_surface_destroy(destination);
    return out;
}

// The source painted over the destination through the alpha of the mask,
// all three width x height premultiplied 0xAARRGGBB words row by row.
inline std::vector<uint32_t> cairoMaskedOver(const std::vector<uint32_t>& sources, const std::vector<uint32_t>& masks,
                                             const std::vector<uint32_t>& destinations, int width, int height)
{
    const auto image = [width, height](const std::vector<uint32_t>& words) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_surface_flush(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y)
            std::memcpy(cairo_image_surface_get_data(surface) + y * stride, words.data() + size_t(y) * width,
                        size_t(width) * 4);
        cairo_surface_mark_dirty(surface);
        return surface;
    };
    cairo_surface_t* destination = image(destinations);
    cairo_surface_t* source = image(sources);
    cairo_surface_t* mask = image(masks);
    cairo_t* cr = cairo_create(destination);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_destroy(cr);
    cairo_surface_flush(destination);
    std::vector<uint32_t> out(size_t(width) * height);
    const int stride = cairo_image_surface_get_stride(destination);
    for (int y = 0; y < height; ++y)
        std::memcpy(out.data() + size_t(y) * width, cairo_image_surface_get_data(destination) + y * stride,
                    size_t(width) * 4);
    cairo_surface_destroy(mask);
    cairo_surface_destroy(source);
    cairo_surface_destroy(destination);
    return out;
}

} // namespace coreplayer
