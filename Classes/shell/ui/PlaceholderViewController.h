#pragma once

#include "AppViewController.h"

class QLabel;

// The least screen for a module whose own screen is not there: its title in
// the middle of a white page. Main thread only.
class PlaceholderViewController : public AppViewController
{
    Q_OBJECT

public:
    explicit PlaceholderViewController(const QString &interfaceName, QObject *parent = nullptr);

    QString interfaceName() const { return m_interfaceName; }

protected:
    void loadView() override;
    void titleDidChange() override;

private:
    QString m_interfaceName;
    QLabel *m_label = nullptr;
};
