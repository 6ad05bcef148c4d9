// Fixture: a header of the lower folder.
#pragma once
