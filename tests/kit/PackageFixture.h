#pragma once

#include "PropertyList.h"
#include "Sandbox.h"
#include "TestSandbox.h"

#include <QDir>
#include <QVariantMap>

// A sandbox whose app package is a temporary folder with the Info settings a
// test gives; the shipped package is pointed at again afterwards.
class PackageFixture : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        m_shipped = Sandbox::resources();
    }

    void TearDown() override
    {
        Sandbox::setResources(m_shipped);
        TestSandbox::TearDown();
    }

    // Each call makes a new folder, so cached Info settings never stand in.
    QString usePackage(const QVariantMap &info)
    {
        const QString folder = root() + QStringLiteral("/package%1").arg(++m_packages);
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(PropertyList::writeBinary(folder + QStringLiteral("/Info.plist"), info));
        Sandbox::setResources(folder);
        return folder;
    }

private:
    QString m_shipped;
    int m_packages = 0;
};
