#pragma once

#include "ViewController.h"

// A plain screen with a centred title, put where a module's own screen has
// not been built yet (the module replaces it through ShellScreens). Main
// thread only.
class StandInScreen : public ViewController
{
    Q_OBJECT

public:
    explicit StandInScreen(const QString &name, const QString &titleKey, QObject *parent = nullptr);

    QString name() const { return m_name; }

protected:
    void loadView() override;

private:
    QString m_name;
    QString m_titleKey;
};
