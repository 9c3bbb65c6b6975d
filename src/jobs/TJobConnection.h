#pragma once

#include <functional>
#include <memory>
#include <string>

// A database connection a job runner can hold for its jobs. The program itself opens none;
// whoever needs one supplies an implementation through a TJobConnectionFactory.
class TJobConnection {
public:
    virtual ~TJobConnection();

    // Whether the connection may ask the user for credentials when it opens.
    virtual void SetLoginPrompt(bool value) = 0;
    virtual void SetConnectionString(const std::string& value) = 0;
    // Open and Close report failures by throwing.
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool Connected() const = 0;
    // Stops whatever the connection is executing now.
    virtual void Cancel() = 0;
};

using TJobConnectionFactory = std::function<std::unique_ptr<TJobConnection>()>;
