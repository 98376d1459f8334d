#pragma once
// What a launch does once the subsystems are made and before the first window, in this order: the
// undo history read, the temporary files a crashed run left behind removed (while this process
// writes the support folder), interrupted applies and undos recovered from their journals, and
// then the news of it all in the status line.
class Store;

class LaunchOrder {
public:
    static void run(Store& store);
};
