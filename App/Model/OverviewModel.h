#pragma once
// The overview figures of the scan on screen, reached as the application model's
// `overview`. It starts with no figures and not loading.

#include <QObject>

namespace brevanto {

class OverviewModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
};

} // namespace brevanto
