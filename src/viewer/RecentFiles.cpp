/*
 * Keeps the list of loaded paths short and free of duplicates, and writes it through to the store.
 */
#include "viewer/RecentFiles.h"

#include "platform/SettingsStore.h"
#include "viewer/Settings.h"

#include <algorithm>
#include <filesystem>

void RecentFiles::remember(const std::string& name, SettingsStore* store)
{
    std::error_code failed;
    std::string path = std::filesystem::absolute(name, failed).lexically_normal().string();
    if (failed)
        path = name;
    lastLoad = path;
    // Erasing first moves a repeated file to the front: B remembered in A, B, C gives B, A, C.
    std::erase(files, path);
    files.insert(files.begin(), path);
    if (files.size() > kCount)
        files.resize(kCount);
    if (store) {
        writeLastLoad(*store, path);
        writeRecentFiles(*store, files);
        store->flush();
    }
}

void RecentFiles::load(const SettingsStore& store)
{
    files = readRecentFiles(store, kCount);
    lastLoad = readLastLoad(store);
}
