'use strict';
// Stored files on the server's disk, as @parse/fs-files-adapter keeps them,
// but a write that fails (a full disk) refuses that one upload: the
// adapter's own write stream has no error handler, so a failed write ended
// the whole server with an uncaught exception, and every client lost it
// until the supervisor had started it again. A file half written goes too.
const fs = require('fs');
const FSFilesAdapter = require('@parse/fs-files-adapter');

class FilesAdapter extends FSFilesAdapter {
  async createFile(filename, data, contentType, options) {
    // Files are stored as they come (no encryption key is set); an adapter
    // with a key keeps the library's own write.
    if (this._encryptionKey !== null) return super.createFile(filename, data, contentType, options);
    const filepath = this._getLocalFilePath(filename);
    try {
      await fs.promises.writeFile(filepath, data);
    } catch (error) {
      await fs.promises.rm(filepath, { force: true }).catch(() => {});
      console.error(`parse-server: the file ${filename} could not be stored: ${error.message}`);
      throw error;
    }
    return data;
  }
}

module.exports = { FilesAdapter };
