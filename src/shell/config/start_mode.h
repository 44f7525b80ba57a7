#pragma once

#include <string>

namespace quellix {

template <class T>
class SharedInstance;

/// The start-up mode switch. Status 2 makes the first script load call the platform function 9998, the frame hook
/// skip the error-log upload and the loading manager take its deferred finish; nothing sets it, so it stays 1.
class FxxkIOS {
public:
    static FxxkIOS* sharedFxxIOS();

    int GetStatus() const { return m_status; }
    void SetStatus(int status) { m_status = status; }
    void RequestData() {}

private:
    friend class SharedInstance<FxxkIOS>;

    FxxkIOS() = default;

    int m_status = 1;
};

/// The address of a fixed public web page of an outside provider.
std::string RandomUrl();

}  // namespace quellix
