#pragma once

#include "DatabaseFactoryMessageProtocol.h"
#include "ZRTableViewController.h"

#include <QPointer>
#include <QVariant>

class DataLoadingView;

// A plain list of a content module with a loading panel shown while a
// content store opens. Main thread only.
class ListViewController : public ZRTableViewController, public DatabaseFactoryMessageProtocol
{
    Q_OBJECT

public:
    explicit ListViewController(QObject *parent = nullptr);

    QVariant module() const { return m_module; }
    void setModule(const QVariant &module) { m_module = module; }

    void showInfoView(bool flag) override;
    void showDataLoadingView();
    void hideDataLoadingView();
    bool isDataLoadingViewShown() const { return !m_loading.isNull(); }

private:
    QVariant m_module;
    QPointer<DataLoadingView> m_loading;
};
