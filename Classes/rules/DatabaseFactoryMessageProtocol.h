#pragma once

// Implemented by the screens that open a content store.
class DatabaseFactoryMessageProtocol
{
public:
    virtual ~DatabaseFactoryMessageProtocol() = default;
    virtual void showInfoView(bool flag) = 0;
};
