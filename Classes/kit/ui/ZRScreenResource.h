#pragma once

class QString;
class ViewController;

// The titles every kit screen takes from resource keys: the navigation
// title from the resource key, the screen's own title from the tab-title
// key and the tab picture by name. Main thread only.
namespace ZRScreenResource {

void apply(
    ViewController *screen, const QString &resourceKey, const QString &tabTitleKey, const QString &tabIcon);

} // namespace ZRScreenResource
