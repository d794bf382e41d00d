#pragma once

class ZRDataController;

// A screen fed by a ZRDataController: told which store it shows and when the
// store's list changed.
class ZRDataConsumer
{
public:
    virtual ~ZRDataConsumer() = default;

    virtual void setDataController(ZRDataController *controller) = 0;
    virtual void dataWasUpdated() = 0;
};
