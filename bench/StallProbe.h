#pragma once
// A watch on the GUI thread's event loop for the benchmarks that time work beside it.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <map>
#include <string>

namespace brevanto::bench {

/// The longest wait between two ticks of a 1 ms timer, and when it came.
class StallProbe {
public:
    StallProbe() {
        timer_.setInterval(1);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            double gap = static_cast<double>(last_.nsecsElapsed()) / 1e6;
            last_.restart();
            if (gap > longest) {
                longest = gap;
                during = phase;
            }
            byPhase[phase] = std::max(byPhase[phase], gap);
        });
        last_.start();
        timer_.start();
    }
    double longest = 0;
    std::map<std::string, double> byPhase;
    std::string phase = "start";
    std::string during;

private:
    QTimer timer_;
    QElapsedTimer last_;
};

} // namespace brevanto::bench
