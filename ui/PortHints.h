#pragma once
#include <functional>

#include <QObject>
#include <QString>

#include "port/PortPlaces.h"

class QComboBox;

// Tells what the port box's items cannot say in their labels (who holds a busy
// port, how to get at a refused one): in the status line when the user
// highlights an item in the open list or chooses one, and as the box's hint
// while a busy or refused port is its choice.
class PortHints : public QObject {
    Q_OBJECT
public:
    using Show = std::function<void(const QString&)>;
    PortHints(QComboBox* box, PortPlaces places, Show show, QObject* parent);

    // The hint of the item at index, or the box's own hint when it has none.
    QString HintAt(int index) const;

private:
    void FollowChoice(int index);

    QComboBox* box_;
    PortPlaces places_;
    Show show_;
    QString boxHint_;
};
