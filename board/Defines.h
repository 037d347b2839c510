// Program-wide values of the board subsystem.
#pragma once
