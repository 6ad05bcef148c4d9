// Fixture: the object model.
#pragma once
