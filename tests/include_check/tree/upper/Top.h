// Fixture: a header above the lower folder.
#pragma once
