#include "StorageVisualization/CirclePacking.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brevanto {

template std::vector<PackedCircle<std::int64_t>>
CirclePacking::circles<std::int64_t>(const PackNode<std::int64_t>&, const LayoutRect&, int, std::int64_t,
                                     double, double);

double CirclePacking::packSiblings(std::vector<Circle>& circles) {
    const std::size_t n = circles.size();
    if (n == 0)
        return 0;
    circles[0].x = 0;
    circles[0].y = 0;
    if (n == 1)
        return circles[0].r;

    circles[0].x = -circles[1].r;
    circles[1].x = circles[0].r;
    circles[1].y = 0;
    if (n == 2)
        return recenter(circles, {0, 1});

    // Circles that touch are placed exactly tangent; the margin keeps rounding from
    // reading them as overlapping.
    const auto overlap = [&circles](std::size_t a, std::size_t b) {
        const double reach = circles[a].r + circles[b].r - 0.000001;
        const double dx = circles[b].x - circles[a].x;
        const double dy = circles[b].y - circles[a].y;
        return reach > 0 && reach * reach > dx * dx + dy * dy;
    };
    // How close the point where a chain circle meets its successor lies to the origin.
    std::vector<std::size_t> next(n), previous(n);
    const auto score = [&circles, &next](std::size_t p) {
        const Circle& a = circles[p];
        const Circle& b = circles[next[p]];
        const double ab = a.r + b.r;
        const double x = (a.x * b.r + b.x * a.r) / ab;
        const double y = (a.y * b.r + b.y * a.r) / ab;
        return x * x + y * y;
    };

    placed(circles[2], circles[1], circles[0]);
    // The front chain, a ring: 0 → 1 → 2 → 0.
    next[0] = 1, next[1] = 2, next[2] = 0;
    previous[0] = 2, previous[1] = 0, previous[2] = 1;
    std::size_t a = 0;
    std::size_t b = 1;

    for (std::size_t c = 3; c < n; ++c) {
        bool relinked = true;
        while (relinked) {
            relinked = false;
            placed(circles[c], circles[a], circles[b]);
            // Search both ways from the pair for a chain circle that c overlaps, always on
            // the side that has covered less distance so far. The pair itself is tangent to
            // c by construction; skipping it keeps a rounding error from ever relinking a
            // circle to itself, which would never end.
            std::size_t j = next[b];
            std::size_t k = previous[a];
            double sj = circles[b].r;
            double sk = circles[a].r;
            do {
                if (sj <= sk) {
                    if (j != a && j != b && overlap(j, c)) {
                        b = j;
                        next[a] = b, previous[b] = a; // drops the circles between them
                        relinked = true;
                        break;
                    }
                    sj += circles[j].r;
                    j = next[j];
                } else {
                    if (k != a && k != b && overlap(k, c)) {
                        a = k;
                        next[a] = b, previous[b] = a;
                        relinked = true;
                        break;
                    }
                    sk += circles[k].r;
                    k = previous[k];
                }
            } while (j != next[k]);
        }

        // c fits between a and b.
        previous[c] = a, next[c] = b;
        next[a] = c, previous[b] = c;

        // The new pair is the one whose meeting point lies nearest the origin.
        a = previous[c];
        double best = score(a);
        for (std::size_t p = next[c]; p != c; p = next[p]) {
            const double s = score(p);
            if (s < best)
                a = p, best = s;
        }
        b = next[a];
    }

    std::vector<std::size_t> chain{b};
    for (std::size_t p = next[b]; p != b; p = next[p])
        chain.push_back(p);
    return recenter(circles, chain);
}

void CirclePacking::placed(Circle& circle, const Circle& tangentTo, const Circle& other) {
    const Circle& p = tangentTo;
    const Circle& q = other;
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    const double d2 = dx * dx + dy * dy;
    if (!(d2 > 0)) {
        circle.x = q.x + circle.r;
        circle.y = q.y;
        return;
    }
    const double a2 = (q.r + circle.r) * (q.r + circle.r);
    const double b2 = (p.r + circle.r) * (p.r + circle.r);
    if (a2 > b2) {
        const double x = (d2 + b2 - a2) / (2 * d2);
        const double y = std::sqrt(std::max(0.0, b2 / d2 - x * x));
        circle.x = p.x - x * dx - y * dy;
        circle.y = p.y - x * dy + y * dx;
    } else {
        const double x = (d2 + a2 - b2) / (2 * d2);
        const double y = std::sqrt(std::max(0.0, a2 / d2 - x * x));
        circle.x = q.x + x * dx - y * dy;
        circle.y = q.y + x * dy + y * dx;
    }
}

double CirclePacking::recenter(std::vector<Circle>& circles, const std::vector<std::size_t>& chain) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    double minX = infinity, maxX = -infinity, minY = infinity, maxY = -infinity;
    for (std::size_t i : chain) {
        const Circle& c = circles[i];
        minX = std::min(minX, c.x - c.r);
        maxX = std::max(maxX, c.x + c.r);
        minY = std::min(minY, c.y - c.r);
        maxY = std::max(maxY, c.y + c.r);
    }
    const double cx = (minX + maxX) / 2;
    const double cy = (minY + maxY) / 2;
    double reach = 0;
    for (Circle& c : circles) {
        c.x -= cx;
        c.y -= cy;
        reach = std::max(reach, std::sqrt(c.x * c.x + c.y * c.y) + c.r);
    }
    return reach;
}

} // namespace brevanto
