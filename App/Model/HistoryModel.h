#pragma once
// The GUI-thread front of the history store, reached as the application model's
// `history`. The cleanup and tracking models refer to it weakly. It opens its store
// during start-up.

#include <QObject>

namespace brevanto {

class HistoryModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
};

} // namespace brevanto
