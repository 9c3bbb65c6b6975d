/*
 * Defines the virtual destructor that lets a unique_ptr<TJobConnection> destroy the derived
 * connection.
 */
#include "jobs/TJobConnection.h"

TJobConnection::~TJobConnection() = default;
