#pragma once

// Implemented by the screens that open a content store. Called on the
// thread that opened the store or runs the import; a screen passes the call
// on to the main thread itself.
class DatabaseFactoryMessageProtocol
{
public:
    virtual ~DatabaseFactoryMessageProtocol() = default;
    virtual void showInfoView(bool flag) = 0;
};
