/*
 * Keeps one ZRSettings record per run, guarded by a mutex that lives in a ResettableState. The
 * record is loaded through ZRDataItem::load under the "settings" name on the first request. It is
 * saved back whenever its elements or its children change. The class is registered with the
 * archive under "ZRSettings" so that a stored file can decode as this type.
 */
#include "ZRSettings.h"

#include "ResettableState.h"

#include <mutex>

namespace {

QString settingsName()
{
    return QStringLiteral("settings");
}

const bool s_registered = ZRDataItem::registerArchiveClass<ZRSettings>(QStringLiteral("ZRSettings"));

struct Shared
{
    std::mutex mutex;
    std::shared_ptr<ZRSettings> instance;

    void reset()
    {
        std::shared_ptr<ZRSettings> old;
        {
            std::lock_guard guard(mutex);
            old = std::move(instance);
        }
        // Let go outside the lock: its destructor may use other instances.
    }
};

Shared &shared()
{
    static ResettableState<Shared> state;
    return state.get();
}

} // namespace

std::shared_ptr<ZRSettings> ZRSettings::create()
{
    (void)s_registered;
    return std::make_shared<ZRSettings>();
}

std::shared_ptr<ZRSettings> ZRSettings::sharedInstanceOf()
{
    Shared &state = shared();
    std::lock_guard guard(state.mutex);
    // Later callers get the same pointer. The whole load runs under the lock, so two first callers
    // cannot build two records.
    if (state.instance)
        return state.instance;

    (void)s_registered;
    const ZRDataItem::Ptr loaded = ZRDataItem::load(settingsName());
    auto settings = std::dynamic_pointer_cast<ZRSettings>(loaded);
    // The file decoded as some other class: its elements and children are copied into a fresh
    // ZRSettings, which is saved at once under the settings name.
    if (!settings && loaded) {
        // A settings file stored as a plain record keeps its values.
        settings = create();
        const QVariantMap elements = loaded->getElements();
        for (auto it = elements.cbegin(); it != elements.cend(); ++it)
            settings->addObjectProperty(it.key(), it.value());
        for (const ZRDataItem::Ptr &child : loaded->children())
            settings->addChild(child);
        settings->save(settingsName());
    } else if (!settings) {
        settings = create();
        settings->save(settingsName());
    }
    // Kept even when freshly created, so a missing file is created only once per run.
    state.instance = settings;
    return settings;
}

void ZRSettings::elementsChanged(const QString &, int)
{
    save(settingsName());
    dump(false);
}

void ZRSettings::childsChangedWithContext(int)
{
    save(settingsName());
    dump(false);
}

QStringList ZRSettings::archiveClasses() const
{
    return { QStringLiteral("ZRSettings"), QStringLiteral("ZRDataItem"), QStringLiteral("NSObject") };
}
