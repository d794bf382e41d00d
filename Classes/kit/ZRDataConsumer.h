#pragma once

class ZRDataController;

// A screen fed by a ZRDataController: told which store it shows and when the
// store's list changed.
// Threads: a store tells its consumer on the thread that changed the list;
// a consumer that is a screen passes that on to the main thread itself.
class ZRDataConsumer
{
public:
    virtual ~ZRDataConsumer() = default;

    virtual void setDataController(ZRDataController *controller) = 0;
    virtual void dataWasUpdated() = 0;
};
