// Fixture: a device.
#pragma once
