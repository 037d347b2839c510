// Settings records of the decoder-chain windows.
#pragma once
